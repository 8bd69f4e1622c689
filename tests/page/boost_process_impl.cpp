// Boost 1.81's header-only Boost.Process v2 declares
// process_environment::on_setup but never defines it; this defines it once
// for the browser test binary until the browser library does.
#include <boost/asio/detail/throw_error.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/impl/environment.ipp>
