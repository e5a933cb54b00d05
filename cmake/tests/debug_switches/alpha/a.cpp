// Reads its switches by name; a number in a comment, pqdebg()(9), is no read.
bool one() { return services::pqdebg()(kDebugOne) != 0; }
bool two(const services::Pqdebg& debg) { return debg(kDebugTwo) != 0; }
