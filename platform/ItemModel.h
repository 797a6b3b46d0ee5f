#pragma once
// The items of a list box or combo box. The widget shows them straight from this vector, so a
// whole load is one model reset, not an insert and a repaint per item.

#include "platform/Strings.h"

#include <QAbstractListModel>
#include <string>
#include <vector>

class TItemModel : public QAbstractListModel, public TStrings {
    Q_OBJECT
public:
    // How many items a list control takes before it refuses more.
    static constexpr int Capacity = 32767;

    explicit TItemModel(bool sorted, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_sorted(sorted) {}

    bool Sorted() const { return m_sorted; }

    int Count() const override { return static_cast<int>(m_items.size()); }
    ShortString Get(int index) const override;
    void Add(std::string_view item) override;
    void Delete(int index) override;
    void Clear() override;
    void SetAll(std::vector<std::string> items) override;
    int IndexOf(std::string_view item) const override;
    // Where Add put its last item.
    int LastAdded() const { return m_lastAdded; }
    const std::string& Raw(int index) const { return m_items[static_cast<std::size_t>(index)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    bool m_sorted;
    int m_lastAdded = -1;
    std::vector<std::string> m_items;
};
