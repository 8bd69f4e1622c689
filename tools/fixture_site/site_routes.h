// The dynamic routes of the fixture website: login with a session cookie,
// slow and failing answers, redirects, a polled API, an "analytics" beacon,
// a script served as text/plain and an echo of the request.
#pragma once

namespace httplib {
class Server;
}

namespace fixture_site {

// Credentials the login form accepts.
inline constexpr const char* LOGIN_USERNAME = "tester";
inline constexpr const char* LOGIN_PASSWORD = "secret";

// Longest wait /slow accepts, so that a test cannot hang the server.
inline constexpr int MAX_SLOW_MS = 30000;

void AddSiteRoutes(httplib::Server& server);

}  // namespace fixture_site
