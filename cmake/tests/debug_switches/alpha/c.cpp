// Reads switches by number, name and sum, with one only in text.
bool seven() { return services::pqdebg()(7) != 0; }
bool missing() { return services::pqdebg()(kDebugMissing) != 0; }
int limit(const services::Pqdebg& debg) { return debg(214 + 1); }
const char* text() { return "pqdebg()(8) in a text"; }
