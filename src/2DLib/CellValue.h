#pragma once
// The value a widget is bound to: a text (CP1252), a signed number, a flag, an unsigned count
// and a real number.
#include <cstdint>
#include <string>
#include <string_view>

class CCellValue {
public:
    CCellValue() = default;
    virtual ~CCellValue();

    void SetText(std::string_view text) { m_text = text; }
    const std::string& GetText() const { return m_text; }
    void SetNumber(int32_t number) { m_number = number; }
    int32_t GetNumber() const { return m_number; }
    void SetFlag(bool flag) { m_flag = flag; }
    bool GetFlag() const { return m_flag; }
    void SetCount(uint32_t count) { m_count = count; }
    uint32_t GetCount() const { return m_count; }
    void SetReal(double real) { m_real = real; }
    double GetReal() const { return m_real; }
    // Copies all five fields.
    void Assign(const CCellValue& other);
    // Empty text, every number 0, flag false.
    void Clear();

private:
    std::string m_text;
    int32_t m_number = 0;
    bool m_flag = false;
    uint32_t m_count = 0;
    double m_real = 0.0;
};
