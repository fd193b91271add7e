#pragma once
// An image control: shows one of our bitmaps at its top-left corner.
#include <QWidget>
#include <memory>

class TBitmap;
class TCanvas;
class TStream;

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // With AutoSize on, the control takes its picture's size.
    bool AutoSize = false;

    // The picture, or nullptr while the control has none.
    TBitmap* Picture() const { return FPicture.get(); }
    void LoadPicture(TStream& stream);

    // Draws into the picture and repaints after each fill or draw. Asked first with no picture, it gives
    // the control a white bitmap of its own size in the screen's 32-bit format.
    TCanvas& Canvas();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TBitmap> FPicture;
};
