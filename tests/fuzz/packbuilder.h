#pragma once
// Builds a resource pack in memory, laid out as rcc --binary --no-compress
// lays out ours (see platform/resources/packcheck.h), so a target can hand
// the readers of pack files any content without running rcc.

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace fuzzsupport {

class PackBuilder {
 public:
  // path: "strings.xml", "menus/132.xml", ...
  void Add(const QString& path, const QByteArray& bytes) {
    Node* n = &root_;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
      auto& child = n->children[part];
      if (!child) child = std::make_unique<Node>();
      n = child.get();
    }
    n->data = bytes;
  }

  QByteArray Build() const {
    // Nodes in the order the tree lists them: a folder's children one after
    // another, sorted by the hash of their names, folders opened in turn.
    struct Entry {
      const Node* node;
      QString name;
      int first = 0;
    };
    std::vector<Entry> order{{&root_, QString()}};
    std::deque<std::size_t> folders{0};
    while (!folders.empty()) {
      const std::size_t at = folders.front();
      folders.pop_front();
      const Node* n = order[at].node;
      if (n->children.empty()) continue;
      order[at].first = int(order.size());
      std::vector<std::pair<QString, const Node*>> kids;
      for (const auto& [name, child] : n->children) kids.emplace_back(name, child.get());
      std::stable_sort(kids.begin(), kids.end(),
                       [](const auto& a, const auto& b) { return qt_hash(a.first) < qt_hash(b.first); });
      for (const auto& [name, child] : kids) {
        if (!child->children.empty()) folders.push_back(order.size());
        order.push_back({child, name});
      }
    }

    QByteArray data, names, tree;
    std::vector<quint32> nameAt(order.size()), dataAt(order.size());
    for (std::size_t i = 1; i < order.size(); ++i) {
      nameAt[i] = quint32(names.size());
      Put16(names, quint16(order[i].name.size()));
      Put32(names, qt_hash(order[i].name));
      for (QChar c : order[i].name) Put16(names, c.unicode());
      if (order[i].node->children.empty()) {
        dataAt[i] = quint32(data.size());
        Put32(data, quint32(order[i].node->data.size()));
        data += order[i].node->data;
      }
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      const Node* n = order[i].node;
      Put32(tree, nameAt[i]);
      if (i == 0 || !n->children.empty()) {
        Put16(tree, 2);
        Put32(tree, quint32(n->children.size()));
        Put32(tree, quint32(order[i].first));
      } else {
        Put16(tree, 0);
        Put16(tree, 0);
        Put16(tree, 1);
        Put32(tree, dataAt[i]);
      }
      Put32(tree, 0);  // last modified
      Put32(tree, 0);
    }
    QByteArray pack("qres");
    const quint32 dataOffset = 24, namesOffset = dataOffset + quint32(data.size());
    Put32(pack, 3);
    Put32(pack, namesOffset + quint32(names.size()));
    Put32(pack, dataOffset);
    Put32(pack, namesOffset);
    Put32(pack, 0);
    return pack + data + names + tree;
  }

 private:
  struct Node {
    std::map<QString, std::unique_ptr<Node>> children;
    QByteArray data;
  };
  static void Put16(QByteArray& b, quint16 v) {
    b.append(char(v >> 8));
    b.append(char(v));
  }
  static void Put32(QByteArray& b, quint32 v) {
    Put16(b, quint16(v >> 16));
    Put16(b, quint16(v));
  }
  Node root_;
};

}  // namespace fuzzsupport
