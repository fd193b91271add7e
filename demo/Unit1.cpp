#include "Unit1.h"

void DrawTransparentBitmap(HDC DestDC, HBITMAP SrcBitmap, int X, int Y, TColor TransparentColor) {
    BITMAP bm{};
    GetObject(SrcBitmap, sizeof(BITMAP), &bm);
    const int w = bm.bmWidth, h = bm.bmHeight;

    HDC srcDC = CreateCompatibleDC(DestDC);
    HDC saveDC = CreateCompatibleDC(DestDC);
    HDC keyMaskDC = CreateCompatibleDC(DestDC);
    HDC objectMaskDC = CreateCompatibleDC(DestDC);
    HDC workDC = CreateCompatibleDC(DestDC);

    HBITMAP keyMask = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP objectMask = CreateBitmap(w, h, 1, 1, nullptr);
    // Work and save take the destination's format, so the composite lands in one plain copy.
    HBITMAP work = CreateCompatibleBitmap(DestDC, w, h);
    HBITMAP save = CreateCompatibleBitmap(DestDC, w, h);

    HGDIOBJ oldSrc = SelectObject(srcDC, SrcBitmap);
    HGDIOBJ oldSave = SelectObject(saveDC, save);
    HGDIOBJ oldKeyMask = SelectObject(keyMaskDC, keyMask);
    HGDIOBJ oldObjectMask = SelectObject(objectMaskDC, objectMask);
    HGDIOBJ oldWork = SelectObject(workDC, work);

    // 1: keep the source as it came in; step 6 blackens its key pixels.
    BitBlt(saveDC, 0, 0, w, h, srcDC, 0, 0, SRCCOPY);
    // 2: colour to monochrome gives 1 where a pixel matches the background colour, so the key goes there
    // for this one blit; step 6 needs the default white back.
    const TColor oldBk = SetBkColor(srcDC, TransparentColor);
    BitBlt(keyMaskDC, 0, 0, w, h, srcDC, 0, 0, SRCCOPY);
    SetBkColor(srcDC, oldBk);
    // 3: the object mask is the key mask inverted.
    BitBlt(objectMaskDC, 0, 0, w, h, keyMaskDC, 0, 0, NOTSRCCOPY);
    // 4-5: the background under the rectangle, with a black hole where the figure goes.
    BitBlt(workDC, 0, 0, w, h, DestDC, X, Y, SRCCOPY);
    BitBlt(workDC, 0, 0, w, h, keyMaskDC, 0, 0, SRCAND);
    // 6: the figure on black.
    BitBlt(srcDC, 0, 0, w, h, objectMaskDC, 0, 0, SRCAND);
    // 7-8: figure into the hole, then the composite out in one copy.
    BitBlt(workDC, 0, 0, w, h, srcDC, 0, 0, SRCPAINT);
    BitBlt(DestDC, X, Y, w, h, workDC, 0, 0, SRCCOPY);
    // 9: the source gets its own pixels back.
    BitBlt(srcDC, 0, 0, w, h, saveDC, 0, 0, SRCCOPY);

    SelectObject(srcDC, oldSrc);
    SelectObject(saveDC, oldSave);
    SelectObject(workDC, oldWork);
    SelectObject(keyMaskDC, oldKeyMask);
    SelectObject(objectMaskDC, oldObjectMask);

    DeleteObject(save);
    DeleteObject(keyMask);
    DeleteObject(objectMask);
    DeleteObject(work);

    DeleteDC(srcDC);
    DeleteDC(saveDC);
    DeleteDC(objectMaskDC);
    DeleteDC(keyMaskDC);
    DeleteDC(workDC);
}
