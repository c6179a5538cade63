// The loopback services' places in the window's tables: the "fills" feed and both services'
// preferences at construction, their stop on quit, trades and books to the market cache while
// it collects, and the webhook as a receiver of every fired alert.
#pragma once

namespace quorvane {

class AppCore;

void registerLocalFeed(AppCore& core);

} // namespace quorvane
