// What a job works out once from a text it hands in again and again (an
// element's rich text, record after record).
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <unordered_map>

namespace textrender {

// The same string as one handed in lately (the same shared buffer, which
// nobody can change while the memo holds it too) is found without hashing
// or comparing its characters; any other string is looked up by content.
// At most `bound` texts are kept: the memo starts afresh when full.
template <class V, size_t bound = 256>
class TextMemo {
public:
    const V* find(const QString& key)
    {
        for (const Recent& r : recent_)
            if (r.value && r.key.isSharedWith(key) && r.key.constData() == key.constData() && r.key.size() == key.size())
                return r.value;
        auto it = all_.find(key);
        if (it == all_.end()) return nullptr;
        remember(it->first, &it->second);
        return &it->second;
    }

    const V& add(const QString& key, V value)
    {
        if (all_.size() >= bound) {
            all_.clear();
            recent_ = {};
        }
        auto it = all_.insert_or_assign(key, std::move(value)).first;
        remember(key, &it->second);
        return it->second;
    }

private:
    struct Recent {
        QString key;
        const V* value = nullptr;
    };
    void remember(const QString& key, const V* value)
    {
        recent_[next_] = {key, value};
        next_ = (next_ + 1) % recent_.size();
    }
    std::array<Recent, 8> recent_{};
    size_t next_ = 0;
    std::unordered_map<QString, V> all_;  // nodes stay put: recent_ points into them
};

}  // namespace textrender
