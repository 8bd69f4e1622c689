// Boost.URL is compiled once, here (Debian ships it as headers only).
#include <boost/url/src.hpp>
