// The fixture's table: three rows, in the real table's form.
#define ZV_DEBUG_SWITCHES(X)                                               \
    X(One, 1, "alpha", report, kScopeAny, "read in alpha and, unlisted, in beta") \
    X(Two, 2, "alpha gamma", report, kScopeAny, "lists gamma, which does not read it") \
    X(Three, 3, "beta", report, kScopeAny, "read in beta, as listed")
