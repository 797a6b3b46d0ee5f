#include "platform/ItemModel.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include <algorithm>

namespace {
bool FoldedLess(const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
}
} // namespace

ShortString TItemModel::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return ShortString(m_items[static_cast<std::size_t>(index)]);
}

void TItemModel::Add(std::string_view item) {
    if (Count() >= Capacity) RaiseError("Unable to insert a line");
    std::string text(ShortString(item).view());
    auto at = m_items.end();
    // Equal texts keep the order they came in.
    if (m_sorted) at = std::upper_bound(m_items.begin(), m_items.end(), text, FoldedLess);
    int row = static_cast<int>(at - m_items.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(at, std::move(text));
    endInsertRows();
    m_lastAdded = row;
}

void TItemModel::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    beginRemoveRows(QModelIndex(), index, index);
    m_items.erase(m_items.begin() + index);
    endRemoveRows();
}

void TItemModel::Clear() {
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void TItemModel::SetAll(std::vector<std::string> items) {
    bool overflow = items.size() > static_cast<std::size_t>(Capacity);
    if (overflow) items.resize(static_cast<std::size_t>(Capacity));
    for (auto& item : items)
        if (item.size() > ShortString::MaxLength) item.resize(ShortString::MaxLength);
    // Files the program wrote are already in order; only sort what is not.
    if (m_sorted && !std::is_sorted(items.begin(), items.end(), FoldedLess))
        std::stable_sort(items.begin(), items.end(), FoldedLess);
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (overflow) RaiseError("Unable to insert a line");
}

int TItemModel::IndexOf(std::string_view item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (SameText(m_items[i], item)) return static_cast<int>(i);
    return -1;
}

int TItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return AnsiToQt(m_items[static_cast<std::size_t>(index.row())]);
    return {};
}
