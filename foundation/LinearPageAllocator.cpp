#include "foundation/LinearPageAllocator.h"

namespace lorimo {

LinearPageAllocator::LinearPageAllocator(uint64_t pageSize) : m_pageSize(pageSize) {
    m_pages.reserve(8);
    AddPage();
}

void LinearPageAllocator::AddPage() {
    Page page;
    page.block.reset(new uint8_t[m_pageSize]);
    page.begin = page.block.get();
    page.end = page.begin + m_pageSize;
    page.cursor = page.begin;
    m_pages.push_back(std::move(page));
}

void* LinearPageAllocator::AllocateInPage(Page& page, uint64_t size, uint64_t alignment) {
    uint64_t room = static_cast<uint64_t>(page.end - page.cursor);
    if (room < size || alignment == 0) {
        return nullptr;
    }
    uintptr_t cursor = reinterpret_cast<uintptr_t>(page.cursor);
    // Overflow of cursor + alignment - 1 leaves a small value that the checks below refuse.
    uintptr_t p = (cursor + alignment - 1) / alignment * alignment;
    if (p == 0 || p < cursor || p - cursor > room - size) {
        return nullptr;
    }
    page.cursor += (p - cursor) + size;
    return reinterpret_cast<void*>(p);
}

void* LinearPageAllocator::Allocate(uint64_t size, uint64_t alignment) {
    if (void* p = AllocateInPage(m_pages[m_currentPage], size, alignment)) {
        return p;
    }
    // Written so that size + alignment cannot wrap around.
    if (size > m_pageSize || alignment > m_pageSize - size) {
        return nullptr;
    }
    ++m_currentPage;
    if (m_currentPage < m_pages.size()) {
        m_pages[m_currentPage].cursor = m_pages[m_currentPage].begin;
    } else {
        AddPage();
    }
    return AllocateInPage(m_pages[m_currentPage], size, alignment);
}

void LinearPageAllocator::Reset() {
    m_currentPage = 0;
    m_pages[0].cursor = m_pages[0].begin;
}

uint64_t LinearPageAllocator::GetUsedSize() const {
    uint64_t used = 0;
    for (uint64_t i = 0; i <= m_currentPage; ++i) {
        used += static_cast<uint64_t>(m_pages[i].cursor - m_pages[i].begin);
    }
    return used;
}

uint64_t LinearPageAllocator::GetCapacity() const {
    return static_cast<uint64_t>(m_pages.size()) * m_pageSize;
}

}  // namespace lorimo
