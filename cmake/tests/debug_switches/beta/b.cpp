// Reads two debug switches by name, testing each against zero.
bool one() { return services::pqdebg()(kDebugOne) != 0; }
bool three() { return services::pqdebg()(kDebugThree) != 0; }
