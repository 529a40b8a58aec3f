#pragma once
// The request to end the program: Ctrl+C, or the system asking it to stop
// (a termination signal, the console closing).
namespace qb {

// Takes end requests away from their default handling, which would end the
// process at once. REQUIRES: called before any other thread starts, so that
// no later thread is picked to receive a request.
void catch_end_requests();

// Blocks until an end request arrives. REQUIRES: catch_end_requests ran.
void wait_for_end_request();

}  // namespace qb
