// A fixture of the debug switch check: reads the table does not account for.
void f()
{
    if (services::pqdebg()(399) != 0) g();          // no row
    if (debg(kDebugNoSuchSwitch) != 0) g();          // no row of that name
    if (services::pqdebg()(109) != 0) g();          // a row, read in a folder it does not name
    // services::pqdebg()(398) in a comment is no read
}
