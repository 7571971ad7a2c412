/*
 * Copies and resets the five values of a cell, which are stored side by side without affecting one
 * another.
 */
#include "2DLib/CellValue.h"

CCellValue::~CCellValue() = default;

void CCellValue::Assign(const CCellValue& other) {
    m_text = other.m_text;
    m_number = other.m_number;
    m_flag = other.m_flag;
    m_count = other.m_count;
    m_real = other.m_real;
}

void CCellValue::Clear() {
    m_text.clear();
    m_number = 0;
    m_flag = false;
    m_count = 0;
    m_real = 0.0;
}
