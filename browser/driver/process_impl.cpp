// Boost.Process is compiled once, here, for the browser library. Its sources
// use Asio's throw_error without including it (the precompiled header used to
// hide that), so it comes first.
#include <boost/asio/detail/throw_error.hpp>
#include <boost/process/v2/src.hpp>
