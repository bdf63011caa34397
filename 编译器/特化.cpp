// 特化：在调用处知道传进去的函数时，为高阶函数造一份只给这个函数用的副本（特化体）。
//
// (F … G …) 是对已知顶层函数 F 的满参调用（本模块的或导入的：编译器解析了读到的每个模块，F 的体就在手边），
// F 的第 i 个参数 p 在 F 的体里被当作函数调用 (p a …)，调用处给它的实参 G 是
//   * 一个定义槽位，里面是已知元数的顶层函数（也包括 整数操作 的 加 这样可内联的）：特化体里 p 的每一处
//     都换成对那个槽位的读，p 不再是参数（调用处不再传它，局部函数和循环也不再捕获它），(p a …) 就是
//     (G a …)，于是内联、直接入口、本机形式、参数在局部变量里的循环都和手写的 (G a …) 一样适用；
//   * 或者一个没有捕获值的函数字面量：p 仍是参数（调用处照旧建这个闭包、传进来，p 当作值用的地方拿到的
//     还是同一个对象），只是特化体知道 p 绑定的是哪个函数体，(p a …) 是对它的直接调用。
// 特化体放在调用处所在的模块里，是一个私有的顶层函数（C++ 名字是 <模块前缀>_0特化<序号>_<F>_<G>，
// 见 特化符号），不占槽位、没有闭包：只有对它的满参调用。F 的体里对 F 自己的满参调用原样传下 p 的，在
// 特化体里调用特化体；别的（改了 p 的、部分应用、把 F 当作值）照旧是原来的 F。同一个模块里
// (F, i, G) 只造一份。
//
// 看不出区别：
//   * 结果、G 被调用的次数和先后、G 里抛出的异常和逃逸都不变——特化体的每一步和原来的 F 一样，只是
//     (p a …) 不经过闭包；实参的求值顺序不变（去掉的实参是槽位读，没有副作用）。匹配失败的消息用的是
//     F 的源码原文和位置，特化体里照抄。
//   * G 的槽位在特化体运行时一定已经写好：别的模块的槽位在本模块的任何代码运行之前就写好了；本模块的
//     G 只在它的定义排在本模块第一个要求值的定义（值定义、顶层表达式）之前时才用，在那之前本模块没有
//     代码运行。部分应用（实参不够）、G 是构造器或不是函数的值都不特化。
//   * 栈：特化体的帧不比 F 的大。参数少一个（槽位的情形）或一样多；(p a …) 原来是对不知道的值的调用，
//     现在是已知函数的调用，两者为实参用的临时槽位一样多（实参都按 求原子组 算），可内联时还更少；
//     其余的式子照抄。所以深的非尾递归溢出的深度不会变浅。
// 不特化：有逃逸目标或读当前帧的函数（帧换了一个函数，续延异常表的登记要另外论证），体太大的函数
// （体积上限），读别的模块的私有槽位的函数（那些槽位在别的模块里是 static 的），元数为 1 而 G 是槽位的
// 函数（特化体会没有参数）。特化体里再遇到的调用也按同样的规则特化，但只对槽位的实参（函数字面量在
// 特化体里是新抄的结点，按它们特化可能没完没了）。
#include <map>
#include <set>
#include <tuple>

#include "编译器.h"

namespace velk {

namespace {

// F 的体（连同其中的局部函数）至多这么多个结点才特化：特化体是 F 的一整份拷贝。
constexpr int 体积上限 = 300;

// Rewrites calls in place in one module. 运行 walks the bodies, 试特化 picks an argument, 可特化 vets F,
// and 造特化体 copies the body and walks the copy in turn, so new copies can trigger further ones. 已有_
// and 可特化缓存_ last for the whole run, while the three mapping tables and 新函数序_ belong to a single
// copy and are reset when the next one starts.
class 特化器 {
 public:
  explicit 特化器(模块& 模) : 模_(模) {}

  void 运行() {
    // 本模块第一个要求值的步骤：在它之前本模块没有代码运行，排在它之前的函数定义的槽位已经写好。
    首个求值序_ = INT32_MAX;
    // With no value definition or top-level expression the limit stays INT32_MAX and every slot of
    // this module passes the order test.
    for (const auto& 步 : 模_.步骤)
      if (步.槽 && (步.槽->来源 == 槽来源::值 || 步.槽->来源 == 槽来源::顶层表达式))
        首个求值序_ = std::min(首个求值序_, 步.槽->定义序);
    // The count is frozen because 造特化体 appends to 函数们 during this loop. Copies are walked there
    // with 在特化体里 set; walking them again here without it would let their function literals be
    // specialized.
    size_t 原数 = 模_.函数们.size();
    for (size_t k = 0; k < 原数; ++k) {
      函数体* f = 模_.函数们[k].get();
      if (f->体) 走(f->体, false);
    }
    for (auto& 步 : 模_.步骤)
      if (步.值) 走(步.值, false);
  }

 private:
  // ---- 找调用处 ------------------------------------------------------------------

  void 走(式& e, bool 在特化体里) {
    // Tried before the children are walked, so a removed argument is not visited. 走 does not enter
    // e->函: literal bodies are in 函数们 or 新函数序_ and are walked from there.
    if (e->种类 == 式种类::应用) 试特化(*e, 在特化体里);
    for (auto& c : e->子) 走(c, 在特化体里);
    for (auto& b : e->分支表) 走(b.体, 在特化体里);
  }

  // 可以特化的顶层函数：普通的（不是构造器、不可内联、不是特化体）顶层定义。
  static const 函数信息* 顶层函数(const 表达式& 头) {
    if (头.种类 != 式种类::全局 || !头.槽->函数) return nullptr;
    const 函数信息* fi = 头.槽->函数;
    if (!fi->是全局 || fi->构造器编号 || !fi->体 || !fi->体->体 || fi->体->是特化 || 头.槽->内联体) return nullptr;
    return fi;
  }

  // 实参 G 是槽位：槽里是已知元数的顶层函数，运行时已经写好（见文件开头）。
  const 槽信息* 槽位函数(const 表达式& a) const {
    if (a.种类 != 式种类::全局) return nullptr;
    const 槽信息* s = a.槽;
    const 函数信息* gi = s->函数;
    if (!gi || !gi->是全局 || gi->构造器编号 || !gi->体 || gi->体->是特化) return nullptr;
    // If the first evaluated step has 定义序 5, a G of this module at 3 is accepted and one at 5 or 7
    // is refused.
    if (s->所属 == &模_ && s->定义序 >= 首个求值序_) return nullptr;
    return s;
  }

  // 实参 G 是没有捕获值的函数字面量。
  static const 函数体* 字面量函数(const 表达式& a) {
    if (a.种类 != 式种类::函数 || !a.函) return nullptr;
    const 函数体* g = a.函;
    if (!g->捕获.empty() || g->有自身单元 || g->有逃逸目标 || g->参数.empty()) return nullptr;
    return g;
  }

  void 试特化(表达式& e, bool 在特化体里) {
    const 函数信息* fi = 顶层函数(*e.子[0]);
    if (!fi) return;
    int n = fi->元数;
    // Surplus arguments are fine: with n = 2 and three arguments, a slot specialization leaves
    // arity 1 and two arguments, the second being applied to the result.
    if (static_cast<int>(e.子.size()) - 1 < n) return;  // 部分应用不特化
    for (int i = 0; i < n; ++i) {
      const 表达式& a = *e.子[1 + i];
      const 槽信息* g槽 = 槽位函数(a);
      const 函数体* g字 = 在特化体里 ? nullptr : 字面量函数(a);
      if (!g槽 && !g字) continue;
      if (g槽 && n < 2) continue;
      if (!可特化(fi->体, i)) continue;
      // The key is the address of G's body, so two literals with the same text still get separate
      // copies.
      const void* 键g = g槽 ? static_cast<const void*>(g槽->函数->体) : static_cast<const void*>(g字);
      auto 键 = std::make_tuple(static_cast<const 函数体*>(fi->体), i, 键g);
      槽信息* 特 = nullptr;
      auto it = 已有_.find(键);
      if (it != 已有_.end()) 特 = it->second;
      else 特 = 造特化体(*fi, i, g槽, g字, 键);
      // 调用处：头换成特化体；槽位的情形不再传 G。
      e.子[0]->槽 = 特;
      // Child 0 is the head, hence 1 + i: for (F x G y) with i = 1, index 2 goes and (特 x y)
      // remains.
      if (g槽) e.子.erase(e.子.begin() + 1 + i);
      return;  // 一个调用处只按一个参数特化
    }
  }

  // ---- F 能不能按第 i 个参数特化 ---------------------------------------------------

  bool 可特化(const 函数体* f, int i) {
    // The answer depends on F, i and this module, not on G, so one check serves every G.
    auto 键 = std::make_pair(f, i);
    auto it = 可特化缓存_.find(键);
    if (it != 可特化缓存_.end()) return it->second;
    bool 行 = 判断可特化(f, i);
    可特化缓存_[键] = 行;
    return 行;
  }

  bool 判断可特化(const 函数体* f, int i) {
    if (f->有逃逸目标 || i >= static_cast<int>(f->参数.size())) return false;
    const 变量* p = f->参数[i];
    if (p->名 == "_") return false;
    int 结点数 = 0;
    bool 有调用p = false;
    bool 行 = 查体(*f->体, p, f, 结点数, 有调用p);
    return 行 && 有调用p && 结点数 <= 体积上限;
  }

  // 体里没有不能照抄的东西；数结点，看 p 有没有被调用。
  bool 查体(const 表达式& e, const 变量* p, const 函数体* f, int& 结点数, bool& 有调用p) {
    // Stops as soon as the count passes the limit, so a huge body is not walked to its end.
    if (++结点数 > 体积上限) return false;
    switch (e.种类) {
      case 式种类::当前帧: case 式种类::逃逸目标: return false;
      case 式种类::函数:
        if (e.函->有逃逸目标) return false;
        // Local functions count towards the same limit, and a call of p inside one counts too,
        // since it refers to p by the same 变量 pointer.
        if (!查体(*e.函->体, p, f, 结点数, 有调用p)) return false;
        break;
      case 式种类::全局:
        // 别的模块的私有槽位在那个模块里是 static 的，读不到；满参调用私有函数走它的直接入口，可以。
        if (e.槽->私有 && e.槽->所属 != &模_) return false;
        break;
      case 式种类::应用: {
        const 表达式& 头 = *e.子[0];
        if (头.种类 == 式种类::局部 && 头.变 == p) 有调用p = true;
        size_t 起 = 0;
        if (头.种类 == 式种类::全局 && 头.槽->私有 && 头.槽->所属 != &模_) {
          const 函数信息* gi = 头.槽->函数;
          if (!gi || static_cast<int>(e.子.size()) - 1 < gi->元数) return false;
          // Skips the head, which the 全局 case would refuse as a foreign private slot; the
          // arguments are still checked.
          起 = 1;
        }
        for (size_t k = 起; k < e.子.size(); ++k)
          if (!查体(*e.子[k], p, f, 结点数, 有调用p)) return false;
        // Returns here because the children are done; falling through would count them twice and
        // refuse the head just skipped.
        return true;
      }
      default: break;
    }
    for (const auto& c : e.子)
      if (!查体(*c, p, f, 结点数, 有调用p)) return false;
    for (const auto& b : e.分支表)
      if (!查体(*b.体, p, f, 结点数, 有调用p)) return false;
    return true;
  }

  // ---- 造特化体 ------------------------------------------------------------------

  // C++ 名字：<模块前缀>_0特化<序号>_<F>_<G>。_0 之后的标记只用在模块一级的名字上（_0槽、_0计算……），
  // 序号在模块里不重复、后面紧跟 _，所以和别的名字、别的特化体都不会相同；F 和 G 的名字只是为了好读。
  std::string 特化符号(const 函数体& f, const std::string& g名) {
    return 模_.前缀 + "_0特化" + std::to_string(++序号_) + "_" + 标识符化(f.显示名) + "_" + 标识符化(g名);
  }

  槽信息* 造特化体(const 函数信息& fi, int i, const 槽信息* g槽, const 函数体* g字,
                   std::tuple<const 函数体*, int, const void*> 键) {
    const 函数体& f = *fi.体;
    std::string g名 = g槽 ? g槽->名 : "函数";
    auto 新体 = std::make_unique<函数体>();
    函数体* c = 新体.get();
    c->符号 = 特化符号(f, g名);
    c->显示名 = f.显示名 + "（" + f.参数[i]->名 + " 特化为 " + (g槽 ? g槽->名 : "第 " + std::to_string(g字->位.行) + " 行的函数字面量") + "）";
    c->位 = f.位;
    c->是特化 = true;
    模_.函数们.push_back(std::move(新体));

    auto 信息 = std::make_unique<函数信息>();
    // For an F of arity 3 this gives 2 when G is a slot and 3 when it is a literal.
    信息->元数 = fi.元数 - (g槽 ? 1 : 0);
    信息->体 = c;
    信息->是全局 = true;
    函数信息* ci = 信息.get();
    模_.函数信息们.push_back(std::move(信息));

    auto 槽 = std::make_unique<槽信息>();
    槽->名 = c->显示名;
    槽->所属 = &模_;
    槽->私有 = true;
    // A negative index marks a slot with no storage; 槽表达式 in the generator writes 空值() for it.
    槽->下标 = -1;
    槽->函数 = ci;
    槽->来源 = 槽来源::函数;
    槽信息* s = 槽.get();
    模_.特化槽.push_back(std::move(槽));
    // Registered before the body is copied and walked. If F passes p to H and H passes it back to
    // F, walking H's copy finds this entry instead of copying F without end.
    已有_[键] = s;

    抄写 抄{*this, f, i, g槽, s};
    函数映射_.clear();
    变量映射_.clear();
    信息映射_.clear();
    新函数序_ = {c};
    // Seeds the map so that owners and outer functions that refer to F resolve to c; otherwise
    // 映射函数 would create a second shell for F.
    函数映射_[&f] = c;
    抄.p替身 = nullptr;
    if (!g槽) {
      // 函数字面量：p 仍是参数，它知道绑定的是哪个函数体。
      抄.p替身 = 新变量(*f.参数[i], c);
      auto gi = std::make_unique<函数信息>();
      gi->元数 = static_cast<int>(g字->参数.size());
      // Points at the original literal's body, not a copy. Through 已知 the generator sees p as a
      // known function and calls that body directly.
      gi->体 = const_cast<函数体*>(g字);
      抄.p替身->已知 = gi.get();
      模_.函数信息们.push_back(std::move(gi));
    }
    // Order is kept: (a p b) with i = 1 becomes (a b) for a slot, and (a p b) with the new p for a
    // literal.
    for (size_t k = 0; k < f.参数.size(); ++k) {
      if (static_cast<int>(k) == i) {
        if (抄.p替身) c->参数.push_back(抄.p替身);
        continue;
      }
      c->参数.push_back(映射变量(f.参数[k]));
    }
    c->体 = 抄.抄式(*f.体);
    // 特化体和抄出的局部函数里的调用处也特化（只按槽位的实参）。走 会造别的特化体、清掉映射，先把它们记下。
    std::vector<函数体*> 新的 = std::move(新函数序_);
    for (函数体* h : 新的)
      if (h->体) 走(h->体, true);
    return s;
  }

  // 抄一个函数体：变量和局部函数都换成新的（第一次用到时造），p 按情形换掉。
  struct 抄写 {
    特化器& 器;
    const 函数体& f;
    int i;
    const 槽信息* g槽;
    槽信息* 特槽;
    // Null exactly when g槽 is set; the copying code uses this to choose between dropping p and
    // keeping it.
    变量* p替身 = nullptr;

    bool 是p(const 变量* v) const { return v == f.参数[i]; }

    式 抄式(const 表达式& e) {
      auto r = std::make_unique<表达式>();
      r->种类 = e.种类;
      r->位 = e.位;
      r->整数 = e.整数;
      r->小数 = e.小数;
      r->文本 = e.文本;
      r->爻 = e.爻;
      r->槽 = e.槽;
      r->构造编号 = e.构造编号;
      r->源码 = e.源码;
      switch (e.种类) {
        case 式种类::局部:
          if (是p(e.变)) {
            if (g槽) {
              r->种类 = 式种类::全局;
              r->槽 = const_cast<槽信息*>(g槽);
            } else {
              r->变 = p替身;
            }
            return r;
          }
          r->变 = 器.映射变量(e.变);
          return r;
        // The shell may already exist, made when a variable owned by this function was mapped; 抄函数
        // then fills that same object.
        case 式种类::函数: r->函 = 器.映射函数(e.函); 抄函数(*e.函); return r;
        case 式种类::应用:
          for (const auto& c : e.子) r->子.push_back(抄式(*c));
          // 对 F 自己的满参调用，原样传下 p 的：调用特化体。
          if (e.子[0]->种类 == 式种类::全局 && e.子[0]->槽->函数 && e.子[0]->槽->函数->体 == &f &&
              !e.子[0]->槽->内联体 && static_cast<int>(e.子.size()) - 1 >= e.子[0]->槽->函数->元数 &&
              e.子[1 + i]->种类 == 式种类::局部 && 是p(e.子[1 + i]->变)) {
            // The condition looks at e, not r, because in r the argument may already have turned
            // into a read of G's slot.
            r->子[0]->槽 = 特槽;
            if (g槽) r->子.erase(r->子.begin() + 1 + i);
          }
          return r;
        default: break;  // 其余形式（令、递归、匹配……）：绑定的变量、子式和分支照抄
      }
      for (const 变量* v : e.绑定) r->绑定.push_back(v ? 器.映射变量(v) : nullptr);
      for (const auto& c : e.子) r->子.push_back(抄式(*c));
      for (const 分支& b : e.分支表) {
        分支 nb;
        nb.种 = b.种;
        nb.编号 = b.编号;
        // Null entries keep their place, since the generator uses a field's position as its
        // element index.
        for (const 变量* v : b.字段) nb.字段.push_back(v ? 器.映射变量(v) : nullptr);
        nb.体 = 抄式(*b.体);
        r->分支表.push_back(std::move(nb));
      }
      return r;
    }

    // 局部函数：参数、捕获值（槽位的情形去掉 p）、自身单元、体。
    void 抄函数(const 函数体& g) {
      函数体* h = 器.映射函数(&g);
      for (const 变量* v : g.参数) h->参数.push_back(器.映射变量(v));
      for (const 变量* v : g.捕获) {
        if (是p(v)) {
          if (p替身) h->捕获.push_back(p替身);
          // Dropping p shifts later captures: in [a p b], b moves from closure element 3 to 2.
          // Reads follow because the generator derives the index from this list.
          continue;
        }
        h->捕获.push_back(器.映射变量(v));
      }
      h->有自身单元 = g.有自身单元;
      if (g.自身名) h->自身名 = 器.映射变量(g.自身名);
      h->体 = 抄式(*g.体);
    }
  };

  // 局部函数的新函数体（壳：名字、外层；参数和体由 抄函数 填）。
  函数体* 映射函数(const 函数体* g) {
    auto it = 函数映射_.find(g);
    if (it != 函数映射_.end()) return it->second;
    auto 新体 = std::make_unique<函数体>();
    函数体* h = 新体.get();
    函数映射_[g] = h;
    新函数序_.push_back(h);
    // Climbs the chain of outer functions until it meets F, which is already mapped to the copy.
    h->外层 = g->外层 ? 映射函数(g->外层) : nullptr;
    函数体* 顶 = h;  // 外层链的顶是特化体
    while (顶->外层) 顶 = 顶->外层;
    // The counter runs across the whole module, so equal names in different copies still give
    // different symbols.
    h->符号 = 顶->符号 + (g->自身名 ? "_局" + 标识符化(g->显示名) : std::string("_函数")) + "_" +
              std::to_string(++局部计数_);
    h->显示名 = g->显示名;
    h->位 = g->位;
    模_.函数们.push_back(std::move(新体));
    return h;
  }

  变量* 新变量(const 变量& v, 函数体* 所属) {
    auto nv = std::make_unique<变量>();
    nv->名 = v.名;
    // 槽, 自身 and 已知 are not copied, as they would refer to the original; 映射变量 sets the latter two
    // to mapped objects.
    nv->所属 = 所属;
    nv->位 = v.位;
    变量* p = nv.get();
    模_.变量们.push_back(std::move(nv));
    return p;
  }

  变量* 映射变量(const 变量* v) {
    auto it = 变量映射_.find(v);
    if (it != 变量映射_.end()) return it->second;
    变量* nv = 新变量(*v, v->所属 ? 映射函数(v->所属) : nullptr);
    变量映射_[v] = nv;
    if (v->自身) nv->自身 = 映射函数(v->自身);
    if (v->已知) nv->已知 = 映射信息(v->已知);
    return nv;
  }

  函数信息* 映射信息(const 函数信息* fi) {
    auto it = 信息映射_.find(fi);
    if (it != 信息映射_.end()) return it->second;
    auto n = std::make_unique<函数信息>(*fi);
    // The arity carries over unchanged: a local function may lose p as a capture but keeps all its
    // parameters.
    n->体 = 映射函数(fi->体);
    函数信息* p = n.get();
    信息映射_[fi] = p;
    模_.函数信息们.push_back(std::move(n));
    return p;
  }

  模块& 模_;
  int 首个求值序_ = 0;
  int 序号_ = 0;
  int 局部计数_ = 0;
  std::map<std::tuple<const 函数体*, int, const void*>, 槽信息*> 已有_;
  std::map<std::pair<const 函数体*, int>, bool> 可特化缓存_;
  std::map<const 函数体*, 函数体*> 函数映射_;
  std::vector<函数体*> 新函数序_;  // 这次抄出的函数，按造出的先后（特化体在前）：之后按这个顺序走，名字的序号才确定
  std::map<const 变量*, 变量*> 变量映射_;
  std::map<const 函数信息*, 函数信息*> 信息映射_;
};

}  // namespace

// Changes 模 in place, so it has to run before 生成模块 writes the module out.
void 特化模块(模块& 模) {
  特化器 t(模);
  t.运行();
}

}  // namespace velk
