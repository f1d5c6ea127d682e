#ifndef DOMAINSAMMLER_CORE_FAILURE_H_
#define DOMAINSAMMLER_CORE_FAILURE_H_

#include <stdexcept>

namespace core {

// A failure the user is told about; what() is the message text in UTF-8,
// without a final ".".
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_FAILURE_H_
