/*
 * Lets an environment variable override a number in a test.
 */
#include "common/testsupport/xml_archive_mutator.h"

#include <QtGlobal>

namespace tes::test {

int environmentNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  // Without ok, an unset or malformed variable would read as a real 0.
  return ok && value >= 0 ? value : fallback;
}

}  // namespace tes::test
