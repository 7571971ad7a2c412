#include "2DLib/ScreenList.h"

CScreenList g_ScreenList;

void CScreenList::OnKeyDown(uint32_t, uint32_t, uint32_t) {}
void CScreenList::OnKeyUp(uint32_t, uint32_t, uint32_t) {}
void CScreenList::OnLButtonDown(uint32_t, int32_t, int32_t) {}
void CScreenList::OnLButtonUp(uint32_t, int32_t, int32_t) {}
void CScreenList::OnRButtonDown(uint32_t, int32_t, int32_t) {}
void CScreenList::OnRButtonUp(uint32_t, int32_t, int32_t) {}
void CScreenList::OnMouseMove(uint32_t, int32_t, int32_t) {}
void CScreenList::NotifyChanged() {}
CScreen* CScreenList::GetTopScreen() { return nullptr; }
