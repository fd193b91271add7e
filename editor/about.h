#pragma once
// The About box: the game's name, the version, and two link lines to the team.
#include <QDialog>
#include <QImage>
#include <QLabel>

class QPushButton;

// The program's 32 x 32 picture, also its window icon.
QImage ProgramIconImage();

// A label that reports a click, as the link lines need.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    TClickLabel* lblContact = nullptr;  // Tag 0: the mail link
    TClickLabel* Label1 = nullptr;      // Tag 1: the web link
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;

    // Hands the clicked line's address to the desktop; the box stays open.
    void Label1Click(QObject* Sender);

    // The box has no Cancel button: Escape does nothing, the close box answers Cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
