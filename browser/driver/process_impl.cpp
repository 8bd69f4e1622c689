// Boost.Process is compiled once, here, for the browser library.
#include <boost/process/v2/src.hpp>
