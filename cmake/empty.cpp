// A source with nothing in it, for the libraries that need one whatever else
// they hold: the precompiled-header library of the tests (tests/CMakeLists.txt),
// which has no source of its own, and every module and test-support library,
// so a folder that holds only headers for a while still makes a library.
