// The one chart history fetcher shared by the TPO and footprint windows.
#pragma once

namespace quorvane {

class LiveChartFetcher;

// Created on first use as a child of the application object; never deleted before it.
LiveChartFetcher* tpoSharedPoller();

} // namespace quorvane
