#include "settings_items.h"

namespace ovrin {

const char* SettingItemName(SettingItem item) {
    switch (item) {
        case SettingItem::CacheSelectionField:
            return "CacheSelectionField";
        case SettingItem::CacheProductList:
            return "CacheProductList";
        case SettingItem::SearchDescriptions:
            return "SearchDescriptions";
        case SettingItem::MinSearchLength:
            return "MinSearchLength";
        case SettingItem::RecordsCached:
            return "RecordsCached";
        case SettingItem::LastAdjustmentRef:
            return "LastAdjustmentRef";
    }
    return "";
}

}  // namespace ovrin
