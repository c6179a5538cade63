// Boost.URL is used header-only: its compiled part lives in this one source of the engine.
#include <boost/url/src.hpp>
