#ifndef DOMAINSAMMLER_TESTS_SUPPORT_DESKTOP_LOCALE_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_DESKTOP_LOCALE_H_

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test {

// Takes the C locale from the environment, as the windows do on start, so
// that a test sees what a user of that desktop sees. A run that names a
// German desktop (DOMAINSAMMLER_TEST_LOCALE=de) and does not get its
// decimal comma fails here: a locale that is not installed would otherwise
// pass as C. Output is unbuffered, so that a test cut off by a timeout has
// said which step it was at.
inline bool AdoptDesktopLocale() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  const char* adopted = std::setlocale(LC_ALL, "");
  const char* wanted = std::getenv("DOMAINSAMMLER_TEST_LOCALE");
  if (wanted == nullptr || std::strcmp(wanted, "de") != 0) return true;
  if (adopted != nullptr &&
      std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
    return true;
  }
  std::fprintf(stderr,
               "The German locale the test asks for is not in effect (C "
               "locale: %s); is it installed?\n",
               adopted != nullptr ? adopted : "none");
  return false;
}

}  // namespace test

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_DESKTOP_LOCALE_H_
