// Controls the user looks at: the label, the frame, the picture box, the image and the image
// list. Labels, images and image lists have no window: the form draws labels and images, and a
// press on one reaches it through the form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/captioned.h"
#include "platform/forms/picture.h"

namespace vl::forms {

class Label : public CaptionedControl {
public:
    void Paint(gdi::DC& dc) const override;
    explicit Label(const ControlSite& site) : CaptionedControl(site, ControlKind::Label) {}
    std::unique_ptr<Control> MakeSibling() const override;
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void Alignment(int alignment) { alignment_ = alignment; }
    // With AutoSize the label takes its caption's size in its font (the widest line and the
    // height of all lines) whenever the caption, the font or AutoSize is set; with WordWrap too,
    // it keeps its width.
    bool AutoSize() const { return autoSize_; }
    void AutoSize(bool on);
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void BackStyle(int style) { backStyle_ = style; }
    bool WordWrap() const { return wordWrap_; }
    void WordWrap(bool on) { wordWrap_ = on; }
    std::function<void()> Click, DblClick;
    void CaptionChanged() override { FitCaption(); }
    void FontChanged() override { FitCaption(); }
    void UserClick(win::POINT) override;
    bool UserDoubleClick(win::POINT) override;
    // A label's access key moves the focus to the next control after it in the tab order.
    void AccessKeyPressed() override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    void FitCaption();
    int alignment_ = 0;
    bool autoSize_ = false;
    int backStyle_ = 1;
    bool wordWrap_ = false;
};

class Frame : public CaptionedControl {
public:
    void Paint(gdi::DC& dc) const override;
    explicit Frame(const ControlSite& site) : CaptionedControl(site, ControlKind::Frame) {}
    std::unique_ptr<Control> MakeSibling() const override;
    std::function<void()> Click;
    void UserClick(win::POINT) override;
    void AccessKeyPressed() override;
};

class PictureBox : public Control {
public:
    void Paint(gdi::DC& dc) const override;
    explicit PictureBox(const ControlSite& site) : Control(site, ControlKind::PictureBox) {}
    std::unique_ptr<Control> MakeSibling() const override;
    const Picture& GetPicture() const { return picture_; }
    // With AutoSize the box takes the picture's size.
    void SetPicture(Picture picture);
    bool AutoSize() const { return autoSize_; }
    void AutoSize(bool on);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void BorderStyle(int style) { borderStyle_ = style; }
    // Docking to an edge of the form's client area (a box on the form itself): 0 none, 1 top,
    // 2 bottom, 3 left, 4 right. A docked box spans the client area across that edge and keeps
    // its own size along the other axis; it follows the form's resizing and its own moves.
    int Align() const { return align_; }
    void Align(int align);
    void Dock();
    // Kept for code that sets it: every box keeps its drawing here.
    bool AutoRedraw() const { return autoRedraw_; }
    void AutoRedraw(bool on) { autoRedraw_ = on; }
    std::function<void()> Click;
    void UserClick(win::POINT) override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    void Moved() override { Dock(); }

private:
    void FitPicture();
    Picture picture_;
    bool autoSize_ = false;
    int borderStyle_ = 1;
    int align_ = 0;
    bool autoRedraw_ = false;
    bool docking_ = false;
};

class Image : public Control {
public:
    void Paint(gdi::DC& dc) const override;
    explicit Image(const ControlSite& site) : Control(site, ControlKind::Image) {}
    std::unique_ptr<Control> MakeSibling() const override;
    const Picture& GetPicture() const { return picture_; }
    // Without Stretch the image takes the picture's size.
    void SetPicture(Picture picture);
    bool Stretch() const { return stretch_; }
    void Stretch(bool on) { stretch_ = on; }
    std::function<void()> Click;
    void UserClick(win::POINT) override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    Picture picture_;
    bool stretch_ = false;
};

// A list of pictures other controls take theirs from, by index (from 1) or key.
class ImageList : public Control {
public:
    explicit ImageList(const ControlSite& site) : Control(site, ControlKind::ImageList) {}
    struct ListImage {
        int Index = 0;
        std::u16string Key;
        Picture picture;
    };
    // Adds at `index` (1..Count+1; 0 the end). Error 35602 when the key is not unique, 35600
    // when the index is out of bounds.
    ListImage& Add(int index, std::u16string_view key, Picture picture);
    int Count() const { return static_cast<int>(images_.size()); }
    // By index (error 35600 out of bounds) or key (error 35601 when not found).
    const ListImage& Item(int index) const;
    const ListImage& Item(std::u16string_view key) const;
    void Remove(int index);
    void Clear() { images_.clear(); }

private:
    void Renumber();
    std::vector<ListImage> images_;
};

}  // namespace vl::forms

namespace vl::forms {
// The common controls' collection errors: 35600 "Index out of bounds", 35601 "Element not
// found", 35602 "Key is not unique in collection".
[[noreturn]] void RaiseCollectionError(std::int32_t number);
}  // namespace vl::forms
