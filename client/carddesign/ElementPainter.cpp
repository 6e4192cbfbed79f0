/*
 * Draws an element by turning it into its report view, adjusting the view's content for data or
 * design display, and handing it to the report painter. The view lives for one call.
 */
#include "client/carddesign/ElementPainter.h"

#include "client/carddesign/ImagePanel.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ViewPainter.h"

#include <QImage>

namespace prismara {

void PaintCardElement(QPainter& painter, const TObject_Data& element, const CardFillSources& sources,
                      const report::PrintContext* record, const DesignPageChoices& choices)
{
    // The flag is inverted because the view builder asks for the front.
    const std::unique_ptr<report::TfrxView> view = ViewFromElement(element, choices, !element.OnBack);
    if (!view)
        return;
    if (auto* memo = report::viewCast<report::TfrxMemoView>(view.get()); memo && !memo->DataField.isEmpty())
        memo->Text = record ? record->fieldText(memo->DataField) : u'[' + memo->DataField + u']';
    if (record) {
        CardBeforePrintHook(sources)(*view, *record);
    } else if (auto* picture = report::viewCast<report::TfrxPictureView>(view.get())) {
        picture->setPicture(QImage(SurfacePictureFile(element)));
    } else if (auto* qr = report::viewCast<report::TfrxQRcode>(view.get())) {
        qr->Text.clear();
    } else if (auto* barcode = report::viewCast<report::TfrxBarCodeView>(view.get())) {
        // A barcode on the back arrives with sample digits, which must be cleared for it to show
        // empty.
        barcode->Text.clear();
    }
    report::paintView(painter, *view);
}

} // namespace prismara
