// A name server that does not answer, for the download tests: host names
// ending in ".hang.test" are looked up until the next
// releaseHangingLookups() or for a minute (then they are not found). Link HangingResolver.cpp
// into the test program; it takes getaddrinfo's place there and passes
// every other name to the system's resolver.
#pragma once

#include <string>

namespace download_test {

// An address whose host name is looked up forever.
inline std::string hangingResolverUrl() { return "http://overpass.hang.test/api/interpreter"; }

// Lookups waiting right now.
int hangingLookups();
// Ends the lookups waiting now.
void releaseHangingLookups();

}  // namespace download_test
