// Which way a control works or its frames run: up-down or left-right.
#pragma once

// The fixed underlying type lets readers that only pass directions along declare the enum without this header.
enum EDirection : int
{
  kVertical = 0,
  kHorizontal = 1
};
