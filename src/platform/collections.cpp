#include "ZemSnapMng/platform/collections.h"

namespace zem {

CInvalidArgException::CInvalidArgException() : std::invalid_argument("invalid argument") {}
CInvalidArgException::CInvalidArgException(const char* what) : std::invalid_argument(what) {}
CInvalidArgException::~CInvalidArgException() = default;

}  // namespace zem
