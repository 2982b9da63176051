// Built with the sanitized preset's flags: a signed overflow, then a clean
// end. A build whose sanitizer reports a fault and lets the program go on
// would pass every test that meets one; this program must end with the
// sanitizer's failure instead (its test expects that, and the report).
#include <climits>

int main() {
  volatile int largest = INT_MAX;
  volatile int overflowed = largest + 1;
  (void)overflowed;
  return 0;
}
