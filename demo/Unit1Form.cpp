#include "Unit1Form.h"

#include <QPushButton>

#include "bitmap.h"
#include "canvas.h"
#include "formstyle.h"
#include "guard.h"
#include "imagecontrol.h"
#include "picture.h"
#include "streams.h"

TForm1* Form1 = nullptr;

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

TImage* MakeImage(QWidget* parent, const char* name, QRect place) {
    auto* image = new TImage(parent);
    image->setObjectName(name);
    image->setGeometry(place);
    return image;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle(tr("Form1"));
    // The designed outer size and place, of the frame where a window manager adds one; the controls'
    // places are in the client area, so the frame moves none of them.
    PlaceFrame(*this, QPoint(321, 362), QSize(267, 228));
    ApplyFormLook(*this);

    imgSrc = MakeImage(this, "imgSrc", {24, 24, 128, 32});
    imgSrc->AutoSize = true;
    const auto bytes = PictureBmp();
    TMemoryStream picture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    imgSrc->LoadPicture(picture);
    imgDst = MakeImage(this, "imgDst", {24, 72, 128, 32});
    btnVCL = MakeButton(this, "btnVCL", tr("VCL 方法"), {24, 160, 100, 26});
    btnNineSteps = MakeButton(this, "btnNineSteps", tr("九大步驟"), {144, 160, 100, 26});
    btnNormal = MakeButton(this, "btnNormal", tr("一般貼圖"), {24, 120, 100, 26});
    setTabOrder(btnVCL, btnNineSteps);
    setTabOrder(btnNineSteps, btnNormal);

    connect(btnVCL, &QPushButton::clicked, this, [this] { Guard([this] { btnVCLClick(btnVCL); }); });
    connect(btnNineSteps, &QPushButton::clicked, this, [this] { Guard([this] { btnNineStepsClick(btnNineSteps); }); });
    connect(btnNormal, &QPushButton::clicked, this, [this] { Guard([this] { btnNormalClick(btnNormal); }); });
}

void TForm1::btnVCLClick(QObject*) {
    TBitmap bitmap;
    bitmap.Assign(*imgSrc->Picture());
    bitmap.Transparent = true;  // the key stays automatic: the bottom-left pixel, the picture's ground
    TCanvas& canvas = imgDst->Canvas();
    canvas.BrushColor = clBtnFace;
    canvas.FillRect(canvas.ClipRect());
    canvas.Draw(0, 0, bitmap);
}

void TForm1::btnNineStepsClick(QObject*) {
    TBitmap bitmap;
    bitmap.Assign(*imgSrc->Picture());
    TCanvas& canvas = imgDst->Canvas();
    canvas.BrushColor = clBtnFace;
    canvas.FillRect({0, 0, 128, 32});
    // RGB(128,0,0) is not in the picture's table; its nearest entry is the ground, RGB(132,0,0). The
    // fill above schedules the repaint that shows the result.
    DrawTransparentBitmap(canvas.Handle(), bitmap.Handle(), 0, 0, RGB(128, 0, 0));
}

void TForm1::btnNormalClick(QObject*) { imgDst->Canvas().Draw(0, 0, *imgSrc->Picture()); }
