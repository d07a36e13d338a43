// Compiles the test programs' shared precompiled header once; every test
// program reuses it.
