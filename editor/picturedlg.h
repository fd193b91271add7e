#pragma once
// An open dialog that shows the selected picture beside the file list.
#include <QFileDialog>

class QLabel;

class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* parent = nullptr);

    // The picture's size ("320 x 64"), or "(None)" when nothing readable is selected.
    QLabel* lblPictureSize = nullptr;
    // The picture, scaled down to fit when it is larger than the preview.
    QLabel* imgPreview = nullptr;

    // Shows the file at path; anything that is not a readable BMP shows no picture.
    void ShowPreview(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool FSized = false;
};
