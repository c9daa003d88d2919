// The app tests' harness (child processes, drives, results sections),
// compiled into this test program too.
#include "app/harness.cpp"
