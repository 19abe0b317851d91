// A list of pointers to owned or borrowed objects; stands in for the utility pointer list.
#pragma once

#include <stddef.h>

#include <vector>

template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  int GetSize() const { return (int)mItems.size(); }
  T* Get(int index) const { return (index >= 0 && index < GetSize()) ? mItems[(size_t)index] : nullptr; }
  T* const* GetList() const { return mItems.data(); }
  T** GetList() { return mItems.data(); }
  T* Add(T* item) { mItems.push_back(item); return item; }
  T* Insert(int index, T* item)
  {
    if (index < 0) index = 0;
    if (index > GetSize()) index = GetSize();
    mItems.insert(mItems.begin() + index, item);
    return item;
  }
  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mItems[(size_t)i] == item) return i;
    return -1;
  }
  // Removes the entry; with wantDelete the element is deleted too.
  void Delete(int index, bool wantDelete = false)
  {
    if (index < 0 || index >= GetSize()) return;
    T* item = mItems[(size_t)index];
    mItems.erase(mItems.begin() + index);
    if (wantDelete) delete item;
  }
  // Empties the list; with wantDelete the elements are deleted from the last to the first.
  void Empty(bool wantDelete = false)
  {
    if (wantDelete)
    {
      while (!mItems.empty())
      {
        T* item = mItems.back();
        mItems.pop_back();
        delete item;
      }
    }
    mItems.clear();
  }

private:
  std::vector<T*> mItems;
};
