/*
 * Resizes picture files into the Temp folder and carries a small "Please wait" window for the time
 * this takes. CreateWait is the way to get an instance, and the caller owns it. The resize itself
 * neither shows the window nor moves its progress bar.
 */
#include "client/imagectrl/ImgCtrl.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "platform/imaging/PictureFiles.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace prismara {

TImgCtrl::TImgCtrl()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_caption(new QLabel(this)), m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("ImgCtrl"));
    setLayoutDirection(QApplication::layoutDirection());
    m_caption->setText(LangText(QStringLiteral("الرجاء الانتظار ................"),
                                QStringLiteral("Please Wait ................")));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_progress->setObjectName(QStringLiteral("Prog"));
    m_progress->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_progress);
    setFixedSize(434, 70);
}

std::unique_ptr<TImgCtrl> TImgCtrl::CreateWait(bool Visible)
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<TImgCtrl> form(new TImgCtrl());
    if (Visible)
        form->show();
    return form;
}

void TImgCtrl::ResizeImageFile(const QString& FileName, int Height, int Width, int PixelsPerInch, bool OneBit,
                               QString& ResultFile)
{
    // Cleared first, so a throw below does not leave the name of an earlier result.
    ResultFile.clear();
    // Width and height change places here: the imaging function takes width first.
    ResultFile = imaging::resizePictureFile(FileName, Width, Height, PixelsPerInch, OneBit, TempFolder());
}

} // namespace prismara
