#pragma once
#include <stdexcept>

namespace webrtc {

// A failed negotiation step or an operation on a closed connection.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace webrtc
