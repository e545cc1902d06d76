#include "delivery_match.h"

#include "entry/number_text.h"
#include "platform/sdo/stock_barcode.h"
#include "platform/sdo/stock_record.h"
#include "posting/object_fields.h"

namespace ovrin::delivery {

namespace {
struct Product {
    std::string stock_code;  // "" when none
    std::string description;
    double last_purchase_price = 0;
};

class Finder {
  public:
    explicit Finder(sdo::Workspace& workspace)
        : records_(workspace.CreateObjectAs<sdo::StockRecord>("StockRecord")),
          barcodes_(workspace.CreateObjectAs<sdo::StockBarcode>("StockBarcode")) {}

    bool ok() const { return records_ && barcodes_; }

    // The product with that code, ignoring case.
    Result<Product> ByCode(const std::string& code) {
        if (code.empty()) return Product{};
        if (Status set = records_->Set(sdo::field::kStockCode, code); !set) return Product{};
        Result<bool> found = records_->Find(false);
        if (!found) return Error{found.error()};
        if (!found.value()) return Product{};
        return Product{FieldText(*records_, sdo::field::kStockCode),
                       FieldText(*records_, sdo::field::kDescription),
                       FieldNumber(*records_, sdo::field::kLastPurchasePrice).value_or(0)};
    }

    // The product that has the barcode, and the units of its box.
    Result<std::pair<Product, std::int64_t>> ByBarcode(const std::string& barcode) {
        Result<sdo::BarcodeOwnerOf> owner = barcodes_->OwnerOf(barcode);
        if (!owner) return Error{owner.error()};
        if (owner->stock_code.empty()) return std::pair{Product{}, std::int64_t{1}};
        Result<Product> product = ByCode(owner->stock_code);
        if (!product) return Error{product.error()};
        return std::pair{product.value(), owner->pack};
    }

  private:
    std::unique_ptr<sdo::StockRecord> records_;
    std::unique_ptr<sdo::StockBarcode> barcodes_;
};
}  // namespace

Result<std::vector<MatchedLine>> MatchNote(sdo::Workspace& workspace, const DeliveryNote& note,
                                           int qty_decimals, int unit_decimals) {
    Finder finder(workspace);
    if (!finder.ok()) return Error{"the company's products could not be opened"};
    std::vector<MatchedLine> matched;
    for (const NoteLine& line : note.lines) {
        MatchedLine one;
        one.note = line;
        Product product;
        if (!line.stock_code.empty()) {
            one.named = "code " + line.stock_code;
            Result<Product> found = finder.ByCode(line.stock_code);
            if (!found) return Error{found.error()};
            product = found.value();
        } else {
            one.named = !line.gtin.empty() ? "GTIN " + line.gtin
                                           : "the supplier's code " + line.seller_code;
            for (const std::string* barcode : {&line.gtin, &line.seller_code}) {
                if (!product.stock_code.empty() || barcode->empty()) continue;
                Result<std::pair<Product, std::int64_t>> found = finder.ByBarcode(*barcode);
                if (!found) return Error{found.error()};
                product = found->first;
                one.pack = found->second;
            }
            if (product.stock_code.empty() && !line.seller_code.empty()) {
                Result<Product> found = finder.ByCode(line.seller_code);
                if (!found) return Error{found.error()};
                product = found.value();
            }
        }
        one.stock_code = product.stock_code;
        one.description = product.description;
        one.units = FormatProduct(line.expected, std::to_string(one.pack), qty_decimals);
        // A note's total is shared by the units it books; units that round to none share
        // nothing, and the product's own price stands.
        const bool units = ReadNumber(one.units) > 0;
        if (!line.cost.empty() && (units || !line.cost_is_total)) {
            one.cost_from_note = true;
            one.unit_cost = line.cost_is_total ? FormatQuotient(line.cost, one.units, unit_decimals)
                                               : FormatQuotient(line.cost, std::to_string(one.pack),
                                                                unit_decimals);
        } else {
            one.unit_cost = FormatDecimal(product.last_purchase_price, unit_decimals);
        }
        matched.push_back(std::move(one));
    }
    return matched;
}

}  // namespace ovrin::delivery
