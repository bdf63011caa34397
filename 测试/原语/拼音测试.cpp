// 无调拼音与拼音首字母：系统转写服务（ICU）一条路，内置后备一条路。
//
// 后备用环境变量 VK_PINYIN_FALLBACK 强制；它在每次调用时读取，所以两条路在同一个进程里都能测。
// 系统那条路要求机器上装了 ICU（测试全部.sh 在缺少时安装 libicu-dev）。
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "测试支持.h"

namespace {

// 在作用域内设置（或清除）VK_PINYIN_FALLBACK，离开时恢复原样。
class 后备开关 {
 public:
  // A null 值 removes the variable, which differs from setting it to "0". The old value is copied
  // into a std::string because the pointer from getenv may become invalid once the environment is
  // changed.
  explicit 后备开关(const char* 值) {
    const char* 原 = std::getenv("VK_PINYIN_FALLBACK");
    有原值_ = 原 != nullptr;
    if (有原值_) 原值_ = 原;
    if (值 != nullptr) {
      ::setenv("VK_PINYIN_FALLBACK", 值, 1);
    } else {
      ::unsetenv("VK_PINYIN_FALLBACK");
    }
  }
  // The environment belongs to the whole process, so without this restore the choice of path would
  // leak into later tests.
  ~后备开关() {
    if (有原值_) {
      ::setenv("VK_PINYIN_FALLBACK", 原值_.c_str(), 1);
    } else {
      ::unsetenv("VK_PINYIN_FALLBACK");
    }
  }

 private:
  // Tells an unset variable from one set to the empty string; 原值_ alone is empty in both cases.
  bool 有原值_ = false;
  std::string 原值_;
};

class 拼音测试 : public ::testing::Test {
 protected:
  测试堆 堆{16384};
};

// 两个原语对同一段文本的结果；每个都必须是分配在调用前分配指针处的新堆串。
std::pair<std::string, std::string> 转写(const std::string& 文本) {
  // Built with an explicit length, so text with an embedded zero byte reaches the primitives
  // whole.
  通用值 s = 新建堆字节串(文本.data(), 文本.size());
  std::string 结果[2];
  for (int 模式 = 0; 模式 < 2; ++模式) {
    // Read anew for each mode, because the first result has already moved the allocation pointer.
    通用值* 之前 = Velk_当前分配指针;
    通用值 r = 模式 == 0 ? Velk_字符串转无调拼音(s) : Velk_字符串转拼音首字母(s);
    EXPECT_EQ(取种类(r), 种类_堆字节串);
    EXPECT_EQ(取指针(r), 之前);
    EXPECT_EQ(字节串字节(r)[字节串长度(r)], '\0');
    结果[模式] = 串内容(r);
  }
  return {结果[0], 结果[1]};
}

}  // namespace

TEST_F(拼音测试, 后备只留ASCII字母数字_跳过非ASCII字符_两种模式相同) {
  后备开关 开("1");
  struct 情形 {
    std::string 文本, 期望;
  };
  // In the first row letters are lowercased and the comma, spaces and both Chinese characters
  // vanish, leaving "hello42". Literals such as "\xE4" "ab" are split so that the hex escape does
  // not absorb the letters.
  const 情形 情形表[] = {
      {"Hello, 世界 42", "hello42"},
      {"", ""},
      {"ABC-def_9 xyz", "abcdef9xyz"},
      {"\xC3\xA9t\xC3\xA9", "t"},             // é 整个跳过
      {"\xF0\x9F\x98\x80x", "x"},             // 四字节字符
      {"\x80Z\xBF", "z"},                     // 零散的续字节各跳一个
      {"\xE4" "ab", ""},                      // 首字节宣告的字节不管是什么都跳过
      {"\xFF" "ab", "ab"},                    // 不宣告后续字节的首字节只跳自己
      {std::string("ab\0cd", 5), "ab"},       // 文本到第一个零字节为止
  };
  for (const 情形& c : 情形表) {
    auto [全拼, 首字母] = 转写(c.文本);
    EXPECT_EQ(全拼, c.期望) << 可读(c.文本);
    EXPECT_EQ(首字母, c.期望) << 可读(c.文本);
  }
}

TEST_F(拼音测试, 后备不读过文本结尾的零字节) {
  后备开关 开("1");
  // 恰好 长度 + 1 字节的缓冲区：结尾截断的序列宣告的字节越过了文本，消毒器会抓到越界读。
  for (const char* 文本 : {"a\xE4", "a\xF0\x9F", "\xC3"}) {
    size_t n = std::strlen(文本);
    auto 缓冲 = std::make_unique<char[]>(n + 1);
    std::memcpy(缓冲.get(), 文本, n + 1);
    for (int 首字母 = 0; 首字母 < 2; ++首字母) {
      // Passes the exact-size buffer directly. 转写 would first copy the text into the much larger
      // test heap, where reading a few bytes too far would go unnoticed.
      通用值 r = 拼写转Velk值(缓冲.get(), 首字母);
      EXPECT_EQ(串内容(r), 文本[0] == 'a' ? "a" : "") << 可读(文本);
    }
  }
}

TEST_F(拼音测试, 系统转写得到无调拼音和每个词的首字母) {
  后备开关 关(nullptr);
  // ASSERT stops here, since without ICU the rows below would be compared against fallback output.
  ASSERT_TRUE(拼音系统转写可用()) << "加载不了 ICU（libicuuc / libicui18n）";
  struct 情形 {
    std::string 文本, 全拼, 首字母;
  };
  // Initials are taken per word: "Hello, 世界 42" gives h, s, j and 4, with a digit group counting
  // as one word. In "2024年" no gap separates 2024 from nian, so only "2" remains.
  const 情形 情形表[] = {
      {"中国", "zhongguo", "zg"},
      {"拼音首字母", "pinyinshouzimu", "pyszm"},
      {"重庆", "chongqing", "cq"},
      {"绿色", "luse", "ls"},  // ü 去掉附加符号后是 u
      {"Hello, 世界 42", "helloshijie42", "hsj4"},
      {"2024年", "2024nian", "2"},
      {"naïve café", "naivecafe", "nc"},
      {"Ünïcödé", "unicode", "u"},
      {"Привет", "privet", "p"},
      {"，。！", "", ""},
      {"", "", ""},
  };
  for (const 情形& c : 情形表) {
    auto [全拼, 首字母] = 转写(c.文本);
    EXPECT_EQ(全拼, c.全拼) << c.文本;
    EXPECT_EQ(首字母, c.首字母) << c.文本;
  }
}

TEST_F(拼音测试, 设为零的开关不强制后备) {
  // The value matters, not just the presence of the variable.
  后备开关 零("0");
  ASSERT_TRUE(拼音系统转写可用());
  EXPECT_EQ(转写("中国").first, "zhongguo");
}

TEST_F(拼音测试, 转写结果比第一次估计的缓冲区长时照样完整) {
  后备开关 关(nullptr);
  ASSERT_TRUE(拼音系统转写可用());
  // 每个 "庄" 是一个 UTF-16 单元，转写后是 "zhuāng " 七个以上，超过四倍的估计。
  std::string 文本, 全拼, 首字母;
  // 300 UTF-16 units make a first estimate of 1200, while the transliteration needs at least 300 ×
  // 7 = 2100, so the call must retry with a larger buffer or the text would be cut short.
  for (int k = 0; k < 300; ++k) {
    文本 += "庄";
    全拼 += "zhuang";
    首字母 += "z";
  }
  auto [得全拼, 得首字母] = 转写(文本);
  EXPECT_EQ(得全拼, 全拼);
  EXPECT_EQ(得首字母, 首字母);
}

TEST_F(拼音测试, 不合法的UTF8让系统转写静静地改用后备) {
  后备开关 关(nullptr);
  ASSERT_TRUE(拼音系统转写可用());
  // 系统转写收不下这段文本；后备跳过 中、孤立的 0xFF 和 国，留下 a，两种模式相同。
  auto [全拼, 首字母] = 转写("中\xFF国a b");
  // No "zhong" or "guo" appears, so nothing of a partial system result is mixed in.
  EXPECT_EQ(全拼, "ab");
  EXPECT_EQ(首字母, "ab");
}

TEST_F(拼音测试, 不是串的参数是致命错误) {
  EXPECT_EXIT(Velk_字符串转无调拼音(整数值(1)), ::testing::ExitedWithCode(1),
              "字符串转无调拼音：参数不是字符串");
  EXPECT_EXIT(Velk_字符串转拼音首字母(空值()), ::testing::ExitedWithCode(1),
              "字符串转拼音首字母：参数不是字符串");
}
