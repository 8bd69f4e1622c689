// The type of every coroutine of the program. Declaring one needs only this;
// running, spawning and waiting on the event loop need support/event_loop.h.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace vantrel {

namespace asio = boost::asio;
template <typename T = void>
using Task = asio::awaitable<T>;

}  // namespace vantrel
