// 1,000 shelf labels of a delivery to a PDF in memory (A4 sheets of 24), against drawing the same
// 1,000 symbols alone with zint into memory, in the same run; and the same labels through Qt's PDF
// writer, which takes a delivery whose texts Helvetica cannot show, and as ZPL. Every fifth line
// carries a lot and an expiry date, as a GS1-128; the rest are EAN-13s, and every tenth a Code 128
// of its code.

#include <stdlib.h>
#include <zint.h>

#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "labels/label_painter.h"
#include "labels/label_zpl.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/gtin.h"

namespace {

using ovrin::bench::Clock;
using ovrin::bench::Median;
using ovrin::bench::Ms;
using ovrin::labels::Label;

std::vector<Label> DeliveryLabels(std::size_t count) {
    std::vector<Label> labels;
    for (std::size_t i = 0; i < count; ++i) {
        char digits[13];
        std::snprintf(digits, sizeof digits, "50%010zu", i);
        const std::string gtin = "0" + std::string(digits) + ovrin::sdo::GtinCheckDigit(digits);
        std::vector<std::string> barcodes;
        if (i % 10 != 9) barcodes.push_back(gtin);
        ovrin::labels::LineLot lot;
        if (i % 5 == 0) lot = {.lot = "L" + std::to_string(i), .expiry = "2027-06-30"};
        labels.push_back(ovrin::labels::LabelOf("P" + std::to_string(100000 + i),
                                                "Product number " + std::to_string(i), "12.99",
                                                barcodes, lot));
    }
    return labels;
}

// The symbols alone: each encoded and drawn by zint into a bitmap in memory.
double ZintAlone(const std::vector<Label>& labels) {
    auto started = Clock::now();
    for (const Label& label : labels) {
        std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(),
                                                                    ZBarcode_Delete);
        switch (label.symbology) {
            case ovrin::labels::Symbology::Ean13:
                symbol->symbology = BARCODE_EANX;
                break;
            case ovrin::labels::Symbology::Gs1_128:
                symbol->symbology = BARCODE_GS1_128;
                symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
                break;
            default:
                symbol->symbology = BARCODE_CODE128;
                break;
        }
        const auto* data = reinterpret_cast<const unsigned char*>(label.barcode_data.data());
        if (ZBarcode_Encode_and_Buffer(
                symbol.get(), data, static_cast<int>(label.barcode_data.size()), 0) >= ZINT_ERROR) {
            std::fprintf(stderr, "zint: %s\n", symbol->errtxt);
            std::abort();
        }
    }
    return Ms(started);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    constexpr std::size_t kLabels = 1000;
    constexpr int kRounds = 5;
    const std::vector<Label> labels = DeliveryLabels(kLabels);
    // The same labels, one of them holding a letter Helvetica cannot show: Qt draws them all.
    std::vector<Label> greek = labels;
    greek.back().description = "\xCE\xA9mega";
    std::vector<double> pdf_times, zint_times, zpl_times, qt_times;
    std::size_t pdf_bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        zint_times.push_back(ZintAlone(labels));
        auto started = Clock::now();
        ovrin::Result<std::string> pdf =
            ovrin::labels::LabelsPdf(ovrin::labels::LabelStock::A4_3x8, labels);
        pdf_times.push_back(Ms(started));
        if (!pdf) {
            std::fprintf(stderr, "%s\n", pdf.error().c_str());
            return 1;
        }
        pdf_bytes = pdf->size();
        // bench_labels FILE keeps the PDF to look at.
        if (argc > 1 && round == 0) (void)ovrin::WriteWholeFile(argv[1], pdf.value(), 0600);
        started = Clock::now();
        if (!ovrin::labels::LabelsPdf(ovrin::labels::LabelStock::A4_3x8, greek)) return 1;
        qt_times.push_back(Ms(started));
        started = Clock::now();
        ovrin::Result<std::string> zpl =
            ovrin::labels::LabelsZpl(ovrin::labels::LabelStock::Roll62, labels);
        zpl_times.push_back(Ms(started));
        if (!zpl) return 1;
    }
    const double pdf = Median(pdf_times), zint = Median(zint_times);
    std::printf(
        "%zu labels to a PDF of %zu KiB (A4, 3 x 8): median %.1f ms; the same symbols drawn by "
        "zint alone into memory %.1f ms; ratio %.2f (goal <= 3) %s\n",
        kLabels, pdf_bytes / 1024, pdf, zint, pdf / zint, pdf / zint <= 3 ? "met" : "NOT MET");
    std::printf(
        "the same labels through Qt's PDF writer (one letter Helvetica lacks): median %.1f ms, "
        "ratio %.2f\n",
        Median(qt_times), Median(qt_times) / zint);
    std::printf("%zu labels to ZPL: median %.2f ms\n", kLabels, Median(zpl_times));
    return 0;
}
