#pragma once

#include <QAccessibleInterface>
#include <QAccessibleWidget>

#include <unordered_map>

namespace ui {

class TListBox;

// What assistive technology sees of TListBox: a list whose items are the
// code lines, each with its text, place and selection. Items are described
// when asked for, so a long list costs nothing until someone looks.
class TListBoxAccessible final : public QAccessibleWidget {
public:
    explicit TListBoxAccessible(TListBox* box);
    TListBoxAccessible(const TListBoxAccessible&) = delete;
    TListBoxAccessible& operator=(const TListBoxAccessible&) = delete;
    ~TListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Lets the toolkit find this interface for every TListBox.
    static void InstallFactory();

private:
    TListBox* Box() const;
    // The rows move when lines come and go: items described so far are
    // dropped, and described anew when next asked for.
    void ForgetItems();

    mutable std::unordered_map<int, QAccessible::Id> items_;
};

}  // namespace ui
