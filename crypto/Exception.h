#pragma once
// The library's own exception: a standard exception that carries its details as boost error-info
// values (for example the family name of an algorithm that could not be built).
#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

#include <exception>

namespace Tessal::Common {

struct Exception : virtual std::exception, virtual boost::exception {
    const char* what() const noexcept override { return "Tessal::Common::Exception"; }
};

} // namespace Tessal::Common
