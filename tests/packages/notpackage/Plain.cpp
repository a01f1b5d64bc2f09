// An ordinary shared library: no module record, so no package.
int PlainLibraryValue() { return 7; }
