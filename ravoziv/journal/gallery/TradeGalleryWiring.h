// The trade gallery's places in the window: the content of the "tradeGallery" dock, the
// Journal menu's "Trade &Gallery" and the "journal.gallery.attach" window action.
#pragma once

namespace quorvane {

class AppCore;
class ShellHost;
class TradeGalleryWindow;

void registerTradeGallery(AppCore& core);

// The gallery of the window's gallery dock, opened (and surfaced) on the way; null when the
// dock could not be made.
TradeGalleryWindow* openTradeGallery(ShellHost& window);

} // namespace quorvane
