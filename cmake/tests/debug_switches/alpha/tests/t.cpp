// Tests set switches by the users' numbers: not scanned.
void on() { services::pqdebg()(5) = 1; }
