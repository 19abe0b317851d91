// How a drawing operation combines its pixels with the picture: a method and an opacity (0..1).
#pragma once

struct IChannelBlend
{
  enum EBlendMethod
  {
    kBlendNone = 0,      // copy weighted by the source's alpha
    kBlendClobber = 1,   // copy, source alpha ignored
    kBlendAdd = 2,
    kBlendColorDodge = 3
  };

  EBlendMethod mMethod;
  float mWeight;

  IChannelBlend(EBlendMethod method = kBlendNone, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};
