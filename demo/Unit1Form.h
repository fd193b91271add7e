#pragma once
// The demo window of the unit Unit1: a picture, an empty image below it, and three buttons that draw the
// picture into the image in three ways. The drawing routine itself is in Unit1.h, free of Qt.
#include <QWidget>

#include "Unit1.h"

class QPushButton;
class TImage;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QPushButton* btnVCL;
    TImage* imgSrc;
    TImage* imgDst;
    QPushButton* btnNineSteps;
    QPushButton* btnNormal;

    // The button that was clicked comes as Sender; none of them needs it.
    void btnVCLClick(QObject* Sender);
    void btnNineStepsClick(QObject* Sender);
    void btnNormalClick(QObject* Sender);
};

extern TForm1* Form1;
