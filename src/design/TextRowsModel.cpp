#include "design/TextRowsModel.h"

#include <algorithm>

namespace ph::design {

TextRowsModel::TextRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int TextRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TextRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case TextRole: return m_texts.at(index.row());
    case IndexRole: return index.row();
    default: return {};
    }
}

QHash<int, QByteArray> TextRowsModel::roleNames() const
{
    return {{TextRole, "text"}, {IndexRole, "index"}};
}

void TextRowsModel::setTexts(const QStringList &texts)
{
    if (texts == m_texts)
        return;
    const int kept = int(std::min(m_texts.size(), texts.size()));
    for (int row = 0; row < kept; ++row) {
        if (m_texts.at(row) != texts.at(row)) {
            m_texts[row] = texts.at(row);
            emit dataChanged(index(row), index(row), {TextRole});
        }
    }
    if (texts.size() > m_texts.size()) {
        beginInsertRows({}, kept, int(texts.size()) - 1);
        m_texts = texts;
        endInsertRows();
    } else if (texts.size() < m_texts.size()) {
        beginRemoveRows({}, kept, int(m_texts.size()) - 1);
        m_texts = texts;
        endRemoveRows();
    }
    emit countChanged();
}

} // namespace ph::design

#include "moc_TextRowsModel.cpp"
